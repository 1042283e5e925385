#version 130
#extension GL_ARB_compatibility : enable
smooth out vec4 lightingColor;
vec4 AmbientColor  = gl_LightSource[0].ambient;
//vec4 AmbientColor  = vec4(1,1,1,1);
vec4 DiffuseColor  = gl_LightSource[0].diffuse;
vec4 SpecularColor = gl_LightSource[0].specular;
vec3 getNormal()
{
    //Compute the normal 
    vec3 normal = gl_NormalMatrix * gl_Normal;
    normal = normalize(normal);
    return normal;
}
vec4 getDiffuse(vec3 normal, vec3 lightDir)
{
   float d = max(0.0, dot(normal, lightDir));
   return (gl_FrontMaterial.diffuse * (DiffuseColor * d));
}

vec3 getSpecular(vec3 lightDir, vec3 ecPosition3, vec3 eyeNormal, float shininess)
{
   vec3 reflection = reflect(-lightDir, eyeNormal);
   float eyeReflectionAngle = max(0.0, dot(eyeNormal, reflection));
   vec4 specular = gl_FrontMaterial.specular * SpecularColor;
   float spec = pow(eyeReflectionAngle, shininess);
   return specular.xyz * spec;
}

vec4 getAmbient()
{
   return gl_FrontMaterial.ambient * AmbientColor;
}

void createLightValues(in vec3 ecPosition3)
{
    vec3 normal = getNormal();
    vec4 lightPosition4 = gl_LightSource[0].position;
    vec3 lightPosition = lightPosition4.xyz;
    
    vec3 dir = normalize(lightPosition - ecPosition3);
    // calculate light attenuation
    float d = length(lightPosition - ecPosition3);
    float attenuation = 1.0 / 
        (gl_LightSource[0].constantAttenuation + 
         gl_LightSource[0].linearAttenuation * d +  
         gl_LightSource[0].quadraticAttenuation * d * d);
    
    vec4 color = getDiffuse(normal,dir) * attenuation;
    
    color +=  getAmbient() * attenuation;
    
    color.rgb += getSpecular(dir,ecPosition3,normal,128) * attenuation;
      
    lightingColor = clamp( color, 0.0, 1.0 );
}
void main(void)
{
   vec4 ecPosition4 = gl_ModelViewMatrix * gl_Vertex;
   vec3 ecPosition3 = ecPosition4.xyz / ecPosition4.w;
   gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
   gl_FrontColor = gl_Color;
gl_TexCoord[0] = gl_MultiTexCoord0;
gl_TexCoord[1] = gl_MultiTexCoord1;
createLightValues(ecPosition3);
}